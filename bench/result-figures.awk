# The figures of one RESULT.TXT, as "NAME VALUE" lines, for bench/run-bench and
# bench/compare-pcs (awk -f bench/result-figures.awk RESULT.TXT):
#
#   reads_per_second R   from BENCHDRV.COM's "tick_calls" line: the Get Time calls of the
#                        full BIOS tick intervals (the first, partial, one and the last one
#                        with any call, the end of the loop, are dropped), their mean times
#                        1193182 / 65536 ticks a second
#   count_KIND N, rate_KIND R
#                        from the report's "Pendulix: There were N ..." rows on the screen
#                        TESTDRV.COM or BENCHDRV.COM saved, KIND one of values, dos_ticks,
#                        timer (08h), user_timer (1Ch), alarm (4Ah), rtc (70h)
#   average_increment A  from the report's "The average increment ..." row
#   KEY VALUE            the driver's own lines that hold one figure (child_ticks, ...)
{ sub(/\r$/, "") }

/^tick_calls/ {
    last = 0
    for (i = 2; i <= NF; i++) if ($i > 0) last = i
    calls = 0; intervals = 0
    for (i = 3; i < last; i++) { calls += $i; intervals++ }
    if (intervals > 0) printf "reads_per_second %.1f\n", calls / intervals * 1193182 / 65536
    next
}

/^row [0-9A-F]+ \|Pendulix: There were / {
    text = $0
    sub(/^row [0-9A-F]+ \|Pendulix: There were /, "", text)
    count = text; sub(/ .*/, "", count)
    kind = ""
    if (text ~ /^[0-9-]+ values over/) kind = "values"
    else if (text ~ /DOS ticks counted/) kind = "dos_ticks"
    else if (text ~ /System Timer ticks/) kind = "timer"
    else if (text ~ /User Timer ticks/) kind = "user_timer"
    else if (text ~ /User Alarm interrupts/) kind = "alarm"
    else if (text ~ /CMOS RTC interrupts/) kind = "rtc"
    rate = text
    sub(/ per second\..*/, "", rate); sub(/.* /, "", rate)
    if (kind != "") printf "count_%s %s\nrate_%s %s\n", kind, count, kind, rate
    next
}

/^row [0-9A-F]+ \| +The average increment over this period was / {
    text = $0
    sub(/.* was /, "", text); sub(/ second\..*/, "", text)
    printf "average_increment %s\n", text
    next
}

NF == 2 && $1 ~ /^[a-z_]+$/ && $2 ~ /^-?[0-9]+$/ { print $1, $2 }

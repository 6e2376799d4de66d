// The four interrupt counters: each one's record (previous handler, then count) and,
// directly after it, its counting handler. The handler runs at interrupt time on the
// interrupted program's stack and with its data segment, so it reaches its record only
// through CS. It keeps every register and flag, counts, and passes the entry on with
// the stack exactly as the interrupt left it.

    .code16
    .text

// counting_handler NAME: the record NAME (8 bytes, as InterruptCounter) followed by its
// handler. `counting_handler_of` relies on the handler starting right after the record.
.macro counting_handler name
    .globl \name
    .balign 2
\name:
\name\()_previous_handler:
    .word 0, 0              // offset, segment
\name\()_count:
    .word 0, 0              // low half, high half
\name\()_on_interrupt:
    pushf
    addw $1, %cs:\name\()_count
    adcw $0, %cs:\name\()_count+2
    popf
    ljmpw *%cs:\name\()_previous_handler
    .if \name\()_on_interrupt - \name - 8
    .error "an InterruptCounter record is 8 bytes"
    .endif
.endm

    counting_handler timer_counter
    counting_handler user_timer_counter
    counting_handler rtc_counter
    counting_handler alarm_counter

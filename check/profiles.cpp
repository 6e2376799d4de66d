#include "check/profiles.h"

namespace {

// The emulators that keep pace with real time as they run here (DOSBox and DOSBox-X at a
// fixed cycle count the host sustains, QEMU without -icount) declare it; where emulated
// time follows the instructions (QEMU with -icount, Bochs with clock sync=none) a run
// takes less or more real time than it says, and no pace is declared.
const Profile profiles[] = {
    {"dosbox", "--pace 1", "DOSBox 0.74 at cycles=fixed 3000, a stock PC keeping real time"},
    {"dosbox-x", "--pace 1", "DOSBox-X at cycles=fixed 3000, a stock PC keeping real time"},
    {"freedos", "", "FreeDOS under QEMU with -icount (SeaBIOS), a stock PC in emulated time"},
    {"msdos", "", "MS-DOS 4.00 under QEMU with -icount (SeaBIOS), a stock PC in emulated time"},
    {"bochs", "", "FreeDOS in Bochs with clock sync=none (rombios), a stock PC in emulated time"},
    {"qemu", "--pace 1", "QEMU without -icount, any DOS, a stock PC keeping real time"},
};

} // namespace

const Profile* find_profile(const std::string& name) {
    for (const Profile& profile : profiles)
        if (name == profile.name)
            return &profile;
    return nullptr;
}

std::string profile_lines() {
    std::string lines;
    for (const Profile& profile : profiles)
        lines += std::string("    ") + profile.name + ": " +
                 (*profile.options ? profile.options : "nothing more") + "; " + profile.pc + "\n";
    return lines;
}

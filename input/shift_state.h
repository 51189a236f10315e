#pragma once
// The modifier keys held with a key press, as the input handlers test them.
enum TShiftFlag : int {
    ssShift = 1,
    ssCtrl = 2,
    ssAlt = 4,
    ssMeta = 8,
};
using TShiftState = int;

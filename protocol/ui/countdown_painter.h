#pragma once
class TMainFrame;

// Shows the reconnect countdown number over the server window's output view: red Arial 50 pt
// bold on a 100 x 70 patch of the view's background, 100 px from the right and 80 px from the
// bottom of the active output view. Number 0 takes it away.
void PaintReconnectNumber(TMainFrame& form, int number);

#pragma once
// Entry points of the tab activity marks that the output pipeline calls.
class TClient;

// Stops the 400 ms activity timer and starts it again, so its next tick comes a full interval
// after the line just added.
void RestartActivityTimer(TClient& client);

// True when the input line may take the focus back: no text selection in progress, no find
// dialog showing, no DCC send window open.
bool CanRefocusInput(TClient& client);

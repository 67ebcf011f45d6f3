#pragma once
// The record dialogs the navigator's dialog buttons open, entered in the
// dialog registry under their class names. Start-up calls this once before
// any window is made; test fixtures call it too. Calling it again changes
// nothing.
//
// The register window shows a dialog button only when its dialog class is
// registered, so a dialog class joins the program by being entered here.

void registerRecordDialogs();

#pragma once
// The names and descriptions by which assistive technology (a screen reader)
// presents the main window's controls, and the labels tied to them.

class TForm1;

// Gives every control of form its accessible name, a description where its
// purpose is not plain from the name, and ties labels to their controls.
void NameControls(TForm1& form);

// The roads from the program to the formula component's keyboard wizard: a typed key opens
// the wizard beside its window, the pages are announced with their shortcuts, and the
// formula management window opens for a frame.
#pragma once

#include "platform/platform.h"

// The character a key message gives the wizard: 0 for a key that never opens it (modifiers
// held, control and navigation keys, function keys); the keypad's digits give digits.
UINT KeyboardWizardCharOf(const MSG* pMsg);
// Opens the keyboard wizard for a plain printable key (WM_KEYDOWN or WM_CHAR without Alt,
// Shift or Ctrl) beside the window, with the key's character as its first input; the
// wizard sends the chosen security back to the window with "Compile Drag Data". The
// wizard's window, or null when the key does not open it or the component is missing.
// A character message with code 0 opens it with an empty input.
CWnd* ShowKeyboardWizardForKey(CWnd* pWnd, const MSG* pMsg);
// The record of the page frame's "Compile Data" job 23: a dialog's key message and the
// dialog that the wizard answers.
struct KeyboardWizardJob {
  const MSG* pMsg;
  CWnd* pWnd;
};
// The page frame's own typed character (its WM_CHAR): the characters 13, 8, 27, 9, 16, "*",
// "/", "+", "-" and "." never open the wizard; the frame receives the choice. The one character
// after a chart object raised KeySwallowFlag is dropped.
CWnd* ShowKeyboardWizardForFrameChar(CWnd* pFrame, UINT nChar);

// Formula management for a frame (command 30006): the component's window, then the main
// window takes the focus again.
void OpenFormulaManager(CWnd* pFrame);

// The first page frame's start of the component: the component learns the main window, and
// every user page is announced to the keyboard wizard.
void StartFormulaComponent();

#pragma once

class QLineEdit;

// Makes what is typed into the box upper case as it is typed, the cursor
// staying where it was.
void upperCaseInput(QLineEdit* box);

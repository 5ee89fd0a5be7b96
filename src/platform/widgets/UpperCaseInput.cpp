/*
 * Upper-cases a line edit's text on each user edit holding lower case, restoring the cursor to its
 * old offset.
 */
#include "platform/widgets/UpperCaseInput.h"

#include <QLineEdit>

void upperCaseInput(QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& typed) {
        if (typed == typed.toUpper())
            return;
        const int cursor = box->cursorPosition();
        box->setText(typed.toUpper());
        box->setCursorPosition(cursor);
    });
}

/*
 * Builds a named button at a fixed geometry that never becomes a dialog's automatic default.
 */
#include "platform/widgets/NamedButton.h"

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

/*
 * Creates named controls at fixed places; each gets its object name from the Latin-1 name and
 * belongs to its parent.
 */
#include "platform/widgets/FormControls.h"

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry, const std::function<void()>& clicked)
{
    QPushButton* b = makeButton(parent, name, caption, geometry);
    // The button is the context, so the handler is disconnected once the button is gone.
    QObject::connect(b, &QPushButton::clicked, b, clicked);
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Plain text, so a caption is never read as rich text.
    l->setTextFormat(Qt::PlainText);
    // An invalid geometry, such as a default QRect, leaves size and place to the label and its
    // parent.
    if (geometry.isValid())
        l->setGeometry(geometry);
    return l;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(geometry);
    return c;
}

QLabel* makeTitle(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    QLabel* l = makeLabel(parent, name, caption, geometry);
    l->setStyleSheet(QStringLiteral("background: #1f4e8c; color: white; font-weight: bold;"
                                    " padding-left: 4px;"));
    return l;
}

QPushButton* makePendingButton(QWidget* parent, const char* name, const QString& caption,
                               const QRect& geometry)
{
    QPushButton* b = makeButton(parent, name, caption, geometry);
    // Disabled, so a click reaches no handler.
    b->setEnabled(false);
    return b;
}

#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

// A push button at a fixed place of a window laid out by hand, named so that
// tests and readers find it by its object name. It never becomes the
// dialog's default button, so Enter in a field does not press it.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry);

#pragma once

#include "platform/widgets/NamedButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

// Named controls at fixed places, for windows laid out by hand (makeButton
// without a handler is in NamedButton.h).
// A named button calling `clicked` when it is pressed.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry, const std::function<void()>& clicked);
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry);
// A page or panel title: bold white text on the program's blue.
QLabel* makeTitle(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
// A button whose operation is not part of this program yet: placed with its
// caption, disabled, so it never pretends to work.
QPushButton* makePendingButton(QWidget* parent, const char* name, const QString& caption,
                               const QRect& geometry);

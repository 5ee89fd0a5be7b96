#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

// Small helpers for the entry windows: named controls at fixed places, as
// the windows are laid out.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry);
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
// A page or panel title: bold white text on the program's blue.
QLabel* makeTitle(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
// A button whose operation is not part of this program yet: placed with its
// caption, disabled, so it never pretends to work.
QPushButton* makePendingButton(QWidget* parent, const char* name, const QString& caption,
                               const QRect& geometry);

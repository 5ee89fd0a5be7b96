#pragma once

class QAbstractItemView;

// Makes Tab and Shift+Tab, with or without Ctrl, move the focus out of the
// view to the next or previous control of its window, as from any box; a
// value being typed into a cell is stored first. Qt's views keep Ctrl+Tab,
// and a cell's editor turns Tab into a move to the next cell, so without
// this a grid can hold the keyboard for good. The view gets a delegate of
// its own.
void tabLeavesView(QAbstractItemView* view);

#pragma once

#include <QWidget>

class TDM;

// The main window: the entry pages, the panels and the command buttons.
class TfRemoteForm : public QWidget
{
    Q_OBJECT
public:
    explicit TfRemoteForm(TDM& dm, QWidget* parent = nullptr);

    // Preparation after the context exists.
    void FormCreate();

private:
    TDM& dm_;
};

#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// A floating panel of the main window: a rounded frame with a title bar,
// hidden until its button shows it. Content goes into body().
class RoundedPanel : public QFrame
{
    Q_OBJECT
public:
    RoundedPanel(const QString& name, const QString& title, QWidget* parent);
    QWidget* body() const { return body_; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* title_;
    QWidget* body_;
};

// Places a panel centred in its parent: left = (width - panel width) / 2,
// top likewise.
void centreInParent(QWidget* panel);

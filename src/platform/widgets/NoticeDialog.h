#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The program's own message: a modal task dialog titled "Velmora" with an
// information icon, the instruction in bold, the content under it, a footer
// with a shield icon and the maker's web address, and one OK button.
class NoticeDialog : public QDialog
{
    Q_OBJECT
public:
    NoticeDialog(const QString& instruction, const QString& content, const QString& footer,
                 QWidget* parent = nullptr);

    QString instruction() const;
    QString content() const;
    QString footer() const;

private:
    QLabel* instruction_;
    QLabel* content_;
    QLabel* footer_;
};

#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

struct MessageBoxContent
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;

    friend bool operator==(const MessageBoxContent &, const MessageBoxContent &) = default;
};

// Shows a modal box with one OK button and returns once it is dismissed. The one way the
// windows put a message in front of the user, so that tests can answer the boxes themselves.
using MessageBoxSeam = std::function<void(QWidget *owner, const MessageBoxContent &content)>;

// The real box.
void showMessageBox(QWidget *owner, const MessageBoxContent &content);

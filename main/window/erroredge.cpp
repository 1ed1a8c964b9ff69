/*
 * Turns whatever an event handler throws into one critical box: the type of the exception decides
 * the text, errorBoxText finishes it, and the program's file name gives the caption.
 */
#include "erroredge.h"

#include "base/failure.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

QString errorBoxText(const QString &text)
{
    // back() needs a non-empty string, so emptiness is tested first.
    if (!text.isEmpty() && text.back() > u'.')
        return text + u'.';
    return text;
}

QString applicationTitle(const QString &programFilePath)
{
    const QString name = QFileInfo(programFilePath).fileName();
    // Without a dot indexOf gives -1, and left(-1) keeps the whole name.
    const QString stem = name.left(name.indexOf(u'.'));
    return stem.left(1) + stem.mid(1).toLower();
}

bool runAtErrorEdge(const std::function<void()> &handler, const MessageBoxSeam &showBox,
                    QWidget *owner)
{
    QString text;
    try {
        handler();
        return true;
    } catch (const Failure &failure) {
        text = failure.text();
    } catch (const std::exception &exception) {
        // std::bad_alloc among them: its text is the platform's own.
        text = QString::fromLocal8Bit(exception.what());
    } catch (...) {
        text = u"Neznámá chyba"_s;
    }
    // Outside the try block: an exception from the box itself reaches the caller.
    showBox(owner, {QMessageBox::Critical,
                    applicationTitle(QCoreApplication::applicationFilePath()), errorBoxText(text)});
    return false;
}

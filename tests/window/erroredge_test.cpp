/*
 * Checks how failures become message boxes. Two text helpers are tested first: one completes the
 * message with a full stop, the other derives the box's title from the program's path. The
 * remaining tests run handlers through runAtErrorEdge with a callback that records boxes instead
 * of opening them, and check that exceptions are caught and reported through the return value.
 */
#include "base/failure.h"
#include "support/printers.h"
#include "window/erroredge.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

TEST(ErrorBoxText, AppendsAFullStopOnlyAfterACharacterBeyondTheFullStopInCodeOrder)
{
    // The last character's code decides, not its role as punctuation. "?" (0x3F) lies above "."
    // (0x2E) and gets a full stop, while "-", "!" and ")" lie below it and do not. An empty text
    // stays empty.
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {u"Nelze se připojit"_s, u"Nelze se připojit."_s},
        {u"HTTP/1.1 404 Not Found"_s, u"HTTP/1.1 404 Not Found."_s},
        {u"Hotovo."_s, u"Hotovo."_s},
        {u"Proč?"_s, u"Proč?."_s},
        {u"a-"_s, u"a-"_s},
        {u"konec!"_s, u"konec!"_s},
        {u"(1)"_s, u"(1)"_s},
        {u"soubor /tmp/x"_s, u"soubor /tmp/x."_s},
        {u"č"_s, u"č."_s},
        {u""_s, u""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(errorBoxText(c.text), c.expected);
    }
}

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotWithAllButTheFirstCharacterInLowerCase)
{
    // The first dot ends the name, so "POKLADY.bin.old" gives "Poklady" and a name that begins
    // with a dot gives an empty title. The last case shows that letters outside ASCII are lowered
    // too.
    const struct
    {
        QString path;
        QString expected;
    } cases[] = {
        {u"/work/build/bin/poklady"_s, u"poklady"_s},
        {u"C:/Hry/Poklady.exe"_s, u"Poklady"_s},
        {u"/opt/POKLADY.bin.old"_s, u"Poklady"_s},
        {u"/opt/.skryty"_s, u""_s},
        {u"ČERT"_s, u"Čert"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(applicationTitle(c.path), c.expected);
    }
}

TEST(RunAtErrorEdge, ShowsEveryFailureInTheErrorBoxAndGoesOn)
{
    const QString title = applicationTitle(QCoreApplication::applicationFilePath());
    // The title comes from the running test's executable, so renaming that program breaks this
    // check.
    ASSERT_EQ(title, u"erroredge_test"_s);
    // The cases cover the project's own exception, a standard one whose text already ends in a
    // full stop, one whose text comes from the standard library, and a thrown int, which carries
    // no text and gets a fixed message.
    const struct
    {
        const char *name;
        std::function<void()> handler;
        QString text;
    } cases[] = {
        {"Failure", [] { throw Failure(u"Cesta nenalezena"_s); }, u"Cesta nenalezena."_s},
        {"std::exception", [] { throw std::runtime_error("vadny stav."); }, u"vadny stav."_s},
        {"out of memory", [] { throw std::bad_alloc(); }, u"std::bad_alloc."_s},
        {"not an exception class", [] { throw 42; }, u"Neznámá chyba."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MessageBoxContent> shown;
        const bool succeeded = runAtErrorEdge(
            c.handler, [&](QWidget *, const MessageBoxContent &box) { shown.push_back(box); },
            nullptr);
        EXPECT_FALSE(succeeded);
        // The size is asserted because shown[0] would be out of range if no box had been recorded.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], (MessageBoxContent{QMessageBox::Critical, title, c.text}));
    }
}

TEST(RunAtErrorEdge, ShowsNothingWhenTheHandlerSucceeds)
{
    int runs = 0;
    int boxes = 0;
    EXPECT_TRUE(runAtErrorEdge([&] { ++runs; },
                               [&](QWidget *, const MessageBoxContent &) { ++boxes; }, nullptr));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(boxes, 0);
}

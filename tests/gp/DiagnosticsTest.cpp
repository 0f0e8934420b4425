/*
 * Covers start-up and shutdown of the GP layer and its diagnostic paths. It checks how Init_GP
 * stores the application name and what Exit_GP takes down. It checks how fatalError formats its
 * message, calls the callback, the message box backend and the exit hook in turn, and ends the
 * process with code 1. It also covers how Assertion turns fatal errors into exceptions when
 * switched on, and how report output is truncated and gated by verbosity and channels. Death tests
 * run the failing code in a child process, and fixtures reset the shared state they touch in
 * TearDown.
 */
#include "VQ/GP/Assertion.h"
#include "VQ/GP/DeviceNotification.h"
#include "VQ/GP/FatalError.h"
#include "VQ/GP/FileTypeNames.h"
#include "VQ/GP/Init.h"
#include "VQ/GP/MessageBox.h"
#include "VQ/GP/Report.h"
#include "VQ/GP/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace VQ::GP {
namespace {

class InitTest : public testing::Test {
protected:
    // Runs after every test, so a test that fails midway still leaves the layer uninitialised for
    // the next one.
    void TearDown() override { Exit_GP(); }
};

TEST_F(InitTest, NameIsCutTo255BytesWithoutSplittingACharacter)
{
    const std::string ascii(300, 'n');
    ASSERT_TRUE(Init_GP(ascii.c_str()));
    // 300 single-byte characters are cut to the first 255.
    EXPECT_EQ(applicationName(), ascii.substr(0, 255));
    Exit_GP();

    // "ä" takes bytes 254 and 255: keeping byte 254 alone would end the name
    // inside the character.
    const std::string straddling = std::string(254, 'n') + "\xC3\xA4" + "tail";
    ASSERT_TRUE(Init_GP(straddling.c_str()));
    EXPECT_EQ(applicationName(), std::string(254, 'n'));
    Exit_GP();

    // A null name is accepted and gives an empty name.
    ASSERT_TRUE(Init_GP(nullptr));
    EXPECT_EQ(applicationName(), "");
}

TEST_F(InitTest, StartUpSetsUpWhatShutdownTakesDown)
{
    // Added before Init_GP; the checks after Exit_GP expect this entry to be gone.
    addTraceEntry("GP");
    ASSERT_TRUE(Init_GP("MIXORA Q4 DUO UPDATER"));
    EXPECT_TRUE(initialisedGP());
    EXPECT_TRUE(notificationsInitialised());
    EXPECT_TRUE(isMainThread());
    const auto names = fileTypeNames();
    // Init_GP fills the file type list; checking the first and last entries pins its order as well
    // as its size.
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(names.front(), (FileTypeName{"All Files", "File"}));
    EXPECT_EQ(names.back(), (FileTypeName{"SD2 Files", "SD2 File"}));

    Exit_GP();
    EXPECT_FALSE(initialisedGP());
    EXPECT_FALSE(notificationsInitialised());
    EXPECT_TRUE(fileTypeNames().empty());
    // TraceListed enables only listed entries, so false here means the entry added at the start is
    // gone. TraceOff then switches tracing off again for later tests.
    setTraceMode(TraceListed);
    EXPECT_FALSE(traceEnabled("GP.Anything")); // the trace set was emptied
    setTraceMode(TraceOff);
}

class FatalErrorDeathTest : public testing::Test {
protected:
    // The threadsafe style re-runs the test binary for each death test and runs only that test, so
    // the child inherits no state from earlier tests.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalErrorDeathTest, SecondInitIsFatalAtLine65)
{
    // The second Init_GP is fatal. Its message is prefixed with the first call's name in brackets.
    EXPECT_EXIT(
        {
            Init_GP("first");
            Init_GP("second");
        },
        testing::ExitedWithCode(1), "\\[first\\] Error Init.cpp:65\n");
}

TEST_F(FatalErrorDeathTest, MessageShowsFileLineAndAsciiText)
{
    // The message carries file:line, a blank line, the text and an OK line.
    EXPECT_EXIT(fatalError("Stream.cpp", 12, "Out of range"), testing::ExitedWithCode(1),
                "Error Stream.cpp:12\n\nOut of range\n  <OK>\n");
}

TEST_F(FatalErrorDeathTest, UnusableTextsCountAsAbsent)
{
    // A text with non-ASCII bytes is dropped, leaving no blank line and no text. A file name with
    // such bytes is dropped the same way, leaving just ":7". These patterns match only the closing
    // bracket of the prefix.
    EXPECT_EXIT(fatalError("Stream.cpp", 12, "caf\xC3\xA9"), testing::ExitedWithCode(1),
                "\\] Error Stream.cpp:12\n  <OK>\n");
    EXPECT_EXIT(fatalError("Str\xC3\xA9\x61m.cpp", 7, "text"), testing::ExitedWithCode(1),
                "\\] Error :7\n\ntext\n");
    // 1024 characters put the terminator at index 1024, outside the first 1024 bytes, so the text
    // counts as absent. 1023 characters put it at index 1023, so that text is shown.
    const std::string unterminatedWithin1024(1024, 'x');
    EXPECT_EXIT(fatalError("a.cpp", 3, unterminatedWithin1024.c_str()), testing::ExitedWithCode(1),
                "\\] Error a.cpp:3\n  <OK>\n");
    const std::string longest(1023, 'y');
    EXPECT_EXIT(fatalError("a.cpp", 4, longest.c_str()), testing::ExitedWithCode(1), "Error a.cpp:4\n\nyyyy");
}

void reportCallback(const char* file, int line, const char* text, std::intptr_t value)
{
    // Prints a null text as "(absent)", so the expected output shows whether a null was passed.
    std::fprintf(stderr, "callback %s %d %s %ld\n", file, line, text ? text : "(absent)", long(value));
}

void exitHook()
{
    std::fputs("exit hook\n", stderr);
}

TEST_F(FatalErrorDeathTest, CallbackBoxAndExitHookRunInOrder)
{
    // The callback comes first, with file, line, a null text in place of "t\xFF" and the value 42.
    // Then comes the box message, and the exit hook comes last, as the trailing $ requires.
    EXPECT_EXIT(
        {
            setFatalErrorCallback(reportCallback);
            setFatalErrorExitHook(exitHook);
            fatalError("b.cpp", 9, "t\xFF", 42);
        },
        testing::ExitedWithCode(1), "callback b.cpp 9 \\(absent\\) 42\n.*Error b.cpp:9\n.*exit hook\n$");
}

// A backend that fails itself while the first fatal error is on screen.
class FailingBackend : public MessageBoxBackend {
public:
    std::optional<eMessageBoxAnswer> show(const MessageBoxRequest& request) override
    {
        std::fprintf(stderr, "showing %s\n", request.text.c_str());
        // Does not return, because the nested fatal error ends the process.
        fatalError("backend.cpp", 2, "nested");
    }
};

TEST_F(FatalErrorDeathTest, FatalErrorDuringFatalErrorEndsAtOnce)
{
    // The output ends right after the backend's line, so the nested error neither shows a second
    // box nor runs the exit hook.
    EXPECT_EXIT(
        {
            setMessageBoxBackend(std::make_shared<FailingBackend>());
            setFatalErrorExitHook(exitHook);
            fatalError("first.cpp", 1);
        },
        testing::ExitedWithCode(1), "showing Error first.cpp:1\n$");
}

TEST(Assertion, ThrowsOnlyWhenConfiguredWithTheDescription)
{
    // A global switch, set back to false at the end of the test.
    Assertion::setThrowing(true);
    try {
        fatalError("Parser.cpp", 77, "index < size");
        ADD_FAILURE() << "no exception";
    } catch (const Assertion::exception& e) {
        // what() joins "Assertion in", file:line and the text; file() and line() return those
        // parts on their own.
        EXPECT_STREQ(e.what(), "Assertion in Parser.cpp:77 index < size");
        EXPECT_EQ(e.file(), "Parser.cpp");
        EXPECT_EQ(e.line(), 77);
    }
    try {
        // The macro passes the condition, exactly as written, as the text.
        VQ_GP_ASSERT(1 + 1 == 3);
        ADD_FAILURE() << "no exception";
    } catch (const Assertion::exception& e) {
        EXPECT_EQ(e.text(), "1 + 1 == 3");
    }
    try {
        fatalError("Parser.cpp", 78, "\x80");
        ADD_FAILURE() << "no exception";
    } catch (const Assertion::exception& e) {
        // An unusable text is left out of what(), and text() returns null.
        EXPECT_STREQ(e.what(), "Assertion in Parser.cpp:78");
        EXPECT_FALSE(e.text());
    }
    Assertion::setThrowing(false);
    EXPECT_NO_THROW(VQ_GP_ASSERT(2 > 1));
}

class ReportTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Restores verbosity 2, which the next test expects at its start, and removes every
        // channel and the stream.
        setVerbosity(2);
        clearReportChannels();
        setReportStream(nullptr);
    }
};

TEST_F(ReportTest, FormatsIntoAtMost1023CharactersToStreamAndStandardError)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    setReportStream(stream);
    testing::internal::CaptureStderr();
    report(2, "%s: Unsupported wTransferSize (%d)\n", "DFUDevice", 8192);
    // 2000 characters are cut to 1023, the most one report writes. The same output reaches both
    // stderr and the stream.
    report(1, "%s", std::string(2000, 'z').c_str());
    const std::string output = testing::internal::GetCapturedStderr();

    const std::string expected = "DFUDevice: Unsupported wTransferSize (8192)\n" + std::string(1023, 'z');
    EXPECT_EQ(output, expected);
    std::rewind(stream);
    std::string streamed(4096, '\0');
    // Reads up to 4096 bytes and shrinks the string to the count fread returned.
    streamed.resize(std::fread(streamed.data(), 1, streamed.size(), stream));
    EXPECT_EQ(streamed, expected);
    std::fclose(stream);
}

TEST_F(ReportTest, GatesOfTheDeviceLayer)
{
    // This program: verbosity 2, no report channels.
    EXPECT_EQ(verbosity(), 2u);
    EXPECT_FALSE(reportChannelEnabled("USBDevice"));
    EXPECT_TRUE(reportLevelEnabled(2));
    // At verbosity 2, level 2 is enabled and level 1 is not. Together with the checks at verbosity
    // 3, this fits a level counting once it reaches the verbosity.
    EXPECT_FALSE(reportLevelEnabled(1));

    addReportChannel("USBDevice");
    // A listed channel still reports nothing until verbosity drops to 1.
    EXPECT_FALSE(reportChannelEnabled("USBDevice")); // verbosity too high
    setVerbosity(1);
    EXPECT_TRUE(reportChannelEnabled("USBDevice"));
    // Only channels that were added are enabled.
    EXPECT_FALSE(reportChannelEnabled("DFUDevice"));
    setVerbosity(3);
    EXPECT_FALSE(reportLevelEnabled(2));
    EXPECT_TRUE(reportLevelEnabled(3));
}

} // namespace
} // namespace VQ::GP

/*
 * Checks how messageBox turns a button set and a preferred answer into a button list with a
 * default index. It then hands that request, with icon and caption, to the installed
 * MessageBoxBackend and maps the backend's reply back onto an answer. The fixture installs a
 * ScriptedBackend that records every request and returns a fixed optional answer, and TearDown
 * clears the backend so later tests start without one. With no backend, the box goes to stderr as
 * text and the default button's answer is returned.
 */
#include "VQ/GP/MessageBox.h"

#include "VQ/GP/Init.h"

#include <gtest/gtest.h>

#include <vector>

namespace VQ::GP {
namespace {

using A = eMessageBoxAnswer;
using B = eMessageBoxButtons;

// One row per case: the set and preferred answer go in, and the expected buttons and default index
// come out.
struct tButtonCase {
    B set;
    A defaultAnswer;
    std::vector<A> buttons;
    std::size_t defaultButton;
};

TEST(MessageBox, ButtonSetsAndTheirDefaultButton)
{
    // A preferred answer missing from the set falls back to index 0, except in RetryCancel, where
    // Ignore falls to Cancel at index 1. Set value 9, which has no name here, gives a single OK.
    const std::vector<tButtonCase> cases = {
        {B::OK, A::OK, {A::OK}, 0},
        {B::OK, A::Cancel, {A::OK}, 0},
        {B::OKCancel, A::Cancel, {A::OK, A::Cancel}, 1},
        {B::OKCancel, A::OK, {A::OK, A::Cancel}, 0},
        {B::OKCancel, A::No, {A::OK, A::Cancel}, 0},
        {B::YesNo, A::No, {A::Yes, A::No}, 1},
        {B::YesNo, A::Yes, {A::Yes, A::No}, 0},
        {B::YesNo, A::Cancel, {A::Yes, A::No}, 0},
        {B::YesNoCancel, A::Cancel, {A::Yes, A::No, A::Cancel}, 2},
        {B::YesNoCancel, A::No, {A::Yes, A::No, A::Cancel}, 1},
        {B::YesNoCancel, A::OK, {A::Yes, A::No, A::Cancel}, 0},
        {B::RetryCancel, A::Ignore, {A::Retry, A::Cancel}, 1},
        {B::RetryCancel, A::Cancel, {A::Retry, A::Cancel}, 1},
        {B::RetryCancel, A::Retry, {A::Retry, A::Cancel}, 0},
        {B::AbortRetryIgnore, A::Retry, {A::Abort, A::Retry, A::Ignore}, 1},
        {B::AbortRetryIgnore, A::Ignore, {A::Abort, A::Retry, A::Ignore}, 2},
        {B::AbortRetryIgnore, A::Cancel, {A::Abort, A::Retry, A::Ignore}, 0},
        {static_cast<B>(9), A::Yes, {A::OK}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << int(c.set) << ", default " << int(c.defaultAnswer));
        EXPECT_EQ(messageBoxButtons(c.set, c.defaultAnswer), (MessageBoxButtons{c.buttons, c.defaultButton}));
    }
}

// Answers with a fixed result and keeps what it was asked.
class ScriptedBackend : public MessageBoxBackend {
public:
    // Holds the answer that every later show call returns; nullopt acts like a box closed without
    // a choice.
    explicit ScriptedBackend(std::optional<A> answer)
        : answer(answer)
    {
    }
    // Keeps a copy of each request so tests can inspect the resolved buttons, icon and caption
    // afterwards.
    std::optional<A> show(const MessageBoxRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::optional<A> answer;
    std::vector<MessageBoxRequest> requests;
};

class MessageBoxBackendTest : public testing::Test {
protected:
    // Clears the global backend so the scripted one does not serve tests run later.
    void TearDown() override { setMessageBoxBackend(nullptr); }

    // Installs a new scripted backend in place of any earlier one and returns it so the test can
    // read its requests.
    std::shared_ptr<ScriptedBackend> install(std::optional<A> answer)
    {
        auto backend = std::make_shared<ScriptedBackend>(answer);
        setMessageBoxBackend(backend);
        return backend;
    }
};

TEST_F(MessageBoxBackendTest, BackendReceivesResolvedButtonsIconAndCaption)
{
    auto backend = install(A::No);
    EXPECT_EQ(messageBox("Quit?\nReally", B::YesNo, A::No, eMessageBoxIcon::Question, "TITLE"), A::No);
    EXPECT_EQ(messageBox("Plain"), A::OK); // not shown: refusal of set 0 is OK
    ASSERT_EQ(backend->requests.size(), 2u);
    const auto& first = backend->requests[0];
    EXPECT_EQ(first.text, "Quit?\nReally");
    EXPECT_EQ(first.caption, "TITLE");
    EXPECT_EQ(first.icon, eMessageBoxIcon::Question);
    EXPECT_EQ(first.buttons, (MessageBoxButtons{{A::Yes, A::No}, 1}));
    // Without an explicit caption, the request carries applicationName().
    EXPECT_EQ(backend->requests[1].caption, applicationName());
    EXPECT_EQ(backend->requests[1].buttons, (MessageBoxButtons{{A::OK}, 0}));
}

// Each set has a refusal answer: No for YesNo, Cancel for OKCancel, YesNoCancel and RetryCancel,
// Abort for AbortRetryIgnore, and OK for OK. A nullopt reply, or a reply that is not one of the
// set's buttons, returns the refusal; a listed reply passes through.
TEST_F(MessageBoxBackendTest, BoxClosedWithoutChoiceOrForeignAnswerGivesTheRefusal)
{
    struct tCase {
        B set;
        std::optional<A> backendAnswer;
        A expected;
    };
    const std::vector<tCase> cases = {
        {B::YesNo, std::nullopt, A::No},
        {B::YesNo, A::OK, A::No},
        {B::YesNo, A::Yes, A::Yes},
        {B::OKCancel, std::nullopt, A::Cancel},
        {B::YesNoCancel, A::Retry, A::Cancel},
        {B::RetryCancel, std::nullopt, A::Cancel},
        {B::AbortRetryIgnore, A::Yes, A::Abort},
        {B::OK, std::nullopt, A::OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.set));
        // Each row installs its own backend, replacing the one before.
        install(c.backendAnswer);
        EXPECT_EQ(messageBox("?", c.set, A::Yes), c.expected);
    }
}

TEST_F(MessageBoxBackendTest, FallbackWritesTheBoxAndTakesTheDefaultButton)
{
    setMessageBoxBackend(nullptr);
    testing::internal::CaptureStderr();
    const auto answer = messageBox("Wait 5 more minutes?", B::YesNo, A::Yes, eMessageBoxIcon::None, "UPDATER");
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, A::Yes);
    // The text form prints the caption in brackets before the message, then the buttons on one
    // indented line, with the default in angle brackets.
    EXPECT_EQ(output, "[UPDATER] Wait 5 more minutes?\n  <Yes> No \n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(messageBox("Quit?", B::YesNo, A::No), A::No);
    // The second box's output is captured only to keep it out of the test log.
    testing::internal::GetCapturedStderr();
}

} // namespace
} // namespace VQ::GP

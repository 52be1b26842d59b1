#pragma once
// What the demo tests share: a fixture that runs the demo from a fresh state,
// in a current directory of its own that holds the jingle.

#include "demo/Demoform.h"
#include "support/Fakes.h"
#include "support/Folders.h"
#include "support/Harness.h"
#include "support/Steps.h"
#include "toolkit/Runtime.h"

#include <gtest/gtest.h>

namespace fuwapomu::test {

// Runs each test from a temporary current directory that holds the jingle,
// with an empty data folder, and leaves the demo window unloaded.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.isValid());
        putFile(folders.inCurrent("TODEMO.WAV"));
        demo.NoPlayMode = 0;
    }
    void TearDown() override
    {
        demo.Unload();
        DoEvents();
        demo.NoPlayMode = 0;
    }

    Demoform& demo = Demoform::instance();
    SoundFolders folders;
};

} // namespace fuwapomu::test

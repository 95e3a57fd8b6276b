#pragma once
// The fixture of tests that drive the program's own windows: the program's windows made once,
// no data window open before and after each test, and a temporary folder for generated files.

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace apptest {

class ProgramWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureProgramWindows();
        closeAllDataWindows();
        ASSERT_TRUE(m_oDir.isValid());
    }
    void TearDown() override { closeAllDataWindows(); }

    QTemporaryDir m_oDir;
};

} // namespace apptest

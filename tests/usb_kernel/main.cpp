// Every test here sets up a umockdev test bed in its own process, so the
// process has to run under umockdev's preload library.
#include "VQ/UmockdevDevice/UmockdevPreload.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    VQ::UmockdevDevice::runUnderUmockdevPreload(argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

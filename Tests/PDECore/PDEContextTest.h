// A test of the plug-in's own functions on a context it makes: on the 10.2
// system, with the context released at the end and every Core Foundation
// object made during the test given back.

#ifndef PDE_CONTEXT_TEST_H
#define PDE_CONTEXT_TEST_H

#include <CoreFoundation/OxaCFTesting.h>
#include <CoreServices/Gestalt.h>
#include <gtest/gtest.h>

#include "PDEUtilities.h"

class PDEContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OxaSetSystemVersion(0x1028);
    liveObjects_ = OxaCFLiveObjectCount();
  }
  void TearDown() override {
    OxaReleaseContext(context_);
    EXPECT_EQ(OxaCFLiveObjectCount(), liveObjects_);
  }

  OxaContext context_ = nullptr;  // the test makes it

 private:
  CFIndex liveObjects_ = 0;
};

#endif

// The desk on the headless display with the guest programs installed, the
// test guest and the examples found in guests/ of the build directory.
#pragma once

#include <string>
#include <vector>

#include "../ui/desk_fixture.h"

class GuestDeskTest : public DeskTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // probe's replies; "" (and a failure) when its run failed.
    static std::string probe(const std::vector<std::string>& requests);
    // The screen while the conclusions viewer is open ("" when it is not).
    static std::string conclusions();
};

std::string guests_dir();

// Guests run from an engine fixture: the test guest `probe` and the SDK's
// examples are found in guests/ of the build directory, as the directory of
// the open knowledge base.
#pragma once

#include <string>
#include <vector>

#include "../engine/fixture.h"

class GuestTest : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the guest; true with its result when the run succeeded.
    static bool run(const std::string& name, const std::vector<std::string>& arguments,
                    std::string* result);
    // Runs probe with the requests; its result ("" when the run failed,
    // which the test then reports).
    static std::string probe(const std::vector<std::string>& requests);
    // A small knowledge base: vehicle with the children car and bike, the
    // object person without a parent, values on car|colour.
    void build_garage();
    // What guests wrote to guest.log.
    static std::string guest_log();
};

std::string guests_dir();

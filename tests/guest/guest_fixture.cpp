/*
 * Prepares an engine test in which guests can run, and undoes the path it set afterwards. The
 * setup registers the channel and rule requests, installs the services record and points the
 * knowledge base path at the built guests. The helpers then go through run_guest, with probe as
 * the guest most easily scripted.
 */
#include "guest_fixture.h"

#include <fstream>
#include <sstream>

#include "core/search_path.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/words.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "reports/rule_requests.h"

std::string guests_dir() {
    return WYNDRELL_GUESTS_DIR "/";
}

void GuestTest::SetUp() {
    EngineTest::SetUp();
    // A failure here leaves SetUp at once; the test body is then skipped, but TearDown still runs.
    ASSERT_TRUE(scratch_dir_create());
    guest_channel_requests();
    guest_requests_put(guest_rule_requests);
    // What the program's records give every mode: functions run guests, and
    // a new knowledge base ends the staying ones.
    Services record = services_with(&Services::external_function, &GUEST_EXTERNAL_FUNCTION);
    record.kb_closing = {&GUESTS_END_STAYING};
    services_use(record);
    current_kb_path = guests_dir() + "garage.kb";
}

void GuestTest::TearDown() {
    current_kb_path.clear();
    EngineTest::TearDown();
}

bool GuestTest::run(const std::string& name, const std::vector<std::string>& arguments,
                    std::string* result) {
    return run_guest(name, arguments, nullptr, result);
}

std::string GuestTest::probe(const std::vector<std::string>& requests) {
    std::string result;
    // The requests must not be empty: the failure message reads the first one.
    EXPECT_TRUE(run("probe", requests, &result)) << requests.front();
    return result;
}

void GuestTest::build_garage() {
    Object* vehicle = object("vehicle");
    // Only vehicle is given wheels; car gets it as a child, which makes two attributes with its
    // own colour.
    attribute(vehicle, "wheels");
    Object* car = object("car", vehicle);
    object("bike", vehicle);
    attribute(object("person"), "name");
    Attribute* colour = attribute(car, "colour");
    set_value(colour, "blue", 0.5);
    set_value(colour, "red", 0.9);
}

std::string GuestTest::guest_log() {
    // A log that cannot be opened reads as "".
    std::ifstream in(guest_log_path());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

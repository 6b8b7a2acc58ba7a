// The form engine: layouts drawn from the resource file, moving between
// fields, tables that grow and shrink, scrolling, and the key bars.
#include "core/resource.h"
#include "core/startup.h"
#include "desk_fixture.h"
#include "screen/window.h"
#include "ui/form.h"

namespace {

class FormTest : public DeskTest {
  protected:
    void SetUp() override {
        DeskTest::SetUp();
        res_path = WYNDRELL_BUILD_DIR "/wyndrell.res";
        resource_close();
    }
    void TearDown() override {
        if (form.window_open) form_close(&form);
        DeskTest::TearDown();
    }
    Form form;
};

} // namespace

TEST_F(FormTest, Debug) {
    form.resource_position = 28;
    form.values.set(102, "7");
    form.values.set(103, "birds have feathers");
    form.values.set(117, "yes");
    form.values.set(130, "50");
    FormRow& r = form.values.add_row(104);
    r.set(106, "animal");
    r.set(107, "covering");
    r.set(108, "is");
    r.set(109, "feathers");
    r.set(110, "1.00");
    FormRow& c = form.values.add_row(111);
    c.set(112, "animal");
    c.set(113, "kind");
    c.set(114, "is");
    c.set(115, "bird");
    c.set(116, "0.90");
    form_modify(&form, nullptr, nullptr, nullptr, nullptr);
    dump(snapshots[0]);
}

// A desk with the forms of wyndrell.res at hand.
#pragma once

#include "core/resource.h"
#include "desk_fixture.h"
#include "ui/desk.h"
#include "ui/form.h"
#include "ui/menus.h"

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
    // Opens the form with a bar installed, as a dialog would, without
    // running its loop: keys are then handed to it with run().
    void open(uint16_t position, void (*bar)(Form*) = install_modify_bar) {
        // As inside the command that runs the form.
        desk.command_depth = -1;
        set_menus_busy();
        form.resource_position = position;
        form.editable = true;
        form.on_outcome = outcome_default;
        ASSERT_TRUE(open_form(&form));
        bar(&form);
        refresh_form(&form);
    }
    // The number of the field with the focus (0 when none).
    int focused() const { return form.current >= 0 ? form.fields[size_t(form.current)].number : 0; }
    int focused_row() const {
        return form.current >= 0 ? form.fields[size_t(form.current)].value_row : -1;
    }
    Form form;
};

// Every table of actions of the non-interactive mode. A module that brings
// actions defines its table in its own file of this folder and adds it here.
#include "batch/batch.h"

extern const BatchActionTable batch_case_actions;
extern const BatchActionTable batch_file_actions;
extern const BatchActionTable batch_inference_actions;
extern const BatchActionTable batch_list_actions;
extern const BatchActionTable batch_check_actions;
extern const BatchActionTable batch_test_actions;

const BatchActionTable* const batch_action_tables[] = {
    &batch_file_actions, &batch_inference_actions, &batch_list_actions,
    &batch_case_actions, &batch_check_actions,     &batch_test_actions};
const size_t batch_action_table_count = sizeof batch_action_tables / sizeof batch_action_tables[0];

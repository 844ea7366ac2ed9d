// Linked right before the modules' objects: the start of their initialised
// and of their zeroed variables (program_state.h).
extern "C" {
char rf_state_data_begin[1] = {1};
char rf_state_bss_begin[1];
}

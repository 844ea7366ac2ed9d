// Linked right after the modules' objects: the end of their initialised and
// of their zeroed variables (program_state.h).
extern "C" {
char rf_state_data_end[1] = {1};
char rf_state_bss_end[1];
}

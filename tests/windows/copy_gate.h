/* Holds the copy of one source file, or the writes into one folder, in the test
 * process; see copy_gate.c. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The source file whose copies go through the gate (its full path); "" for none. */
void copy_gate_watch(const char* path);
/* The folder whose files' writes go through the gate, one write a permit; "" for none. */
void copy_gate_watch_writes(const char* folder);
/* From now on every slice of the watched file waits for a permit. */
void copy_gate_hold(void);
/* Lets so many more slices through a held gate. */
void copy_gate_allow(long long slices);
/* Lets every slice through, now and later. */
void copy_gate_open(void);
/* How many copy calls wait at the gate now. */
long long copy_gate_waiting(void);

#ifdef __cplusplus
}
#endif

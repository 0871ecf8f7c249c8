// The signals that the Linux tool answers itself, set up once at start-up for
// the whole process, every thread that it starts later included, and the file
// that a stop or a fatal error removes (platform_file_discard_on_exit).
#pragma once

// SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe whose reader has
// gone, or one past the file size limit, fails with EPIPE or EFBIG like any
// other failed write. SIGBUS, raised when a mapped page lies past the end of a
// file that another program has shortened, ends the process through
// fatal_error with EIO.
void linux_signals_init();

// Removes the file that platform_file_discard_on_exit names, if any, as the
// process ends. When another thread is already at it, waits for that thread to
// end the process.
void linux_discard_take();

// The signals that the Linux tool answers itself, set up once at start-up for
// the whole process, every thread that it starts later included.
#pragma once

// SIGPIPE is ignored, so that a write to a pipe whose reader has gone fails
// with EPIPE like any other failed write. SIGBUS, raised when a mapped page
// lies past the end of a file that another program has shortened, ends the
// process through fatal_error with EIO.
void linux_signals_init();

// Compiled into a subsystem library whose folder has no source file of its own yet.

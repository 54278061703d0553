// Carries the shared precompiled header; nothing to compile of its own.

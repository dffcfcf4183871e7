// The leak checker of the checked build runs when the program ends and
// reports every block still allocated that nothing points at. The system's
// message-bus library, which Qt loads for its desktop services, keeps one
// such buffer (1032 bytes) until the process ends; the program neither
// calls that library nor could free the buffer. A block allocated inside a
// library named here is left out of the report; the program calls none of
// them itself, so every leak of its own is still reported.
#ifdef QUARVEL_CHECKED_BUILD

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

#endif

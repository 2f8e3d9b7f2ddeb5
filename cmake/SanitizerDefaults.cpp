// Options of the sanitizer runtimes, read when a sanitized program starts. Settings in the
// environment (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) still override them.
//
// Every report from our own code halts the program with a failing exit status; the suppression
// files hold only findings inside third-party libraries, each with its reason.

extern "C" {

// intercept_tls_get_addr=0: this runtime's __tls_get_addr hook takes a dynamic TLS block whose
// address lies 16 bytes past a page boundary for one with an old glibc header and reads the two
// words before it as the block's bounds. Since glibc 2.25 no such header exists, and a block that
// lands there by chance (the media libraries' plugins make many) sends the leak checker's tracer
// into unmapped memory: "Tracer caught signal 11" after every test had passed.
//
// allocator_release_to_os_interval_ms=-1: the allocator keeps the pages of its freed small chunks
// instead of handing them back every few seconds. Handed back, each page came again through a page
// fault and a zeroing on its next use, and every hand-back flushed the address translations of
// every core running the process: about a tenth of a recording test's processor time, with
// nothing found the fewer for it (the checks and the quarantine of freed memory are untouched).
//
// quarantine_size_mb=32: freed memory waits in a quarantine of 32 MB before it is handed out again
// (the runtime's own default is 256 MB), so a read or write through a dangling pointer is still
// caught while the last 32 MB freed wait there. With 256 MB every test process and every program
// it started touched a quarter of a gigabyte of fresh pages it never needed: page faults, zeroing,
// and page tables copied at each start of a helper program. The whole test run took about a sixth
// less processor time without it.
const char* __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0:"
           "strict_init_order=1:check_initialization_order=1:intercept_tls_get_addr=0:"
           "allocator_release_to_os_interval_ms=-1:quarantine_size_mb=32:thread_local_quarantine_size_kb=256";
}

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" QUORLIN_SANITIZER_SUPPRESSIONS "/ubsan.supp";
}

const char* __lsan_default_options()
{
    return "print_suppressions=0:suppressions=" QUORLIN_SANITIZER_SUPPRESSIONS "/lsan.supp";
}

}

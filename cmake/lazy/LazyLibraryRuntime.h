/* Lazily bound shared libraries: the runtime behind the entry points lazy-stubs.sh writes. */
#ifndef QUORLIN_LAZY_LIBRARY_RUNTIME_H
#define QUORLIN_LAZY_LIBRARY_RUNTIME_H

#ifdef __cplusplus
extern "C" {
#endif

struct QuorlinLazyGroup {
    const char *name;
    const char *const *sonames;
    void **handles;
    unsigned libraryCount;
    const unsigned char *libraryOf;
    const char *names;
    const unsigned *nameOffsets;
    void **table;
    unsigned count;
};

/* Makes a group known to quorlin_lazy_load (from the generated file, at start-up). */
void quorlin_lazy_register(const struct QuorlinLazyGroup *group);

/* Loads the library of function `index` (once), looks the function up, stores it in the group's
   table and returns it. A library that cannot be loaded ends the process with a message naming it:
   the caller has no way to go on without the function. */
void *quorlin_lazy_resolve(const struct QuorlinLazyGroup *group, unsigned long index);

/* Loads every library of a group (once) without binding any function. Returns 1 when they are all
   loaded; otherwise 0, with the loader's message in `error` (of `size` bytes). Features call this
   before their first use so that a missing library becomes the feature's own error. */
int quorlin_lazy_load(const char *group, char *error, unsigned long size);

#ifdef __cplusplus
}
#endif

/* The common binding path of one group's entry points, in the System V x86-64 calling convention.
   The entry point has pushed the function's index; every argument register (and %rax, the vector
   register count of variadic calls) is kept across the lookup, then the function is entered with
   the caller's own stack and return address, as if the caller had called it directly. */
#define QUORLIN_LAZY_BIND_BODY(resolve)                                                            \
    "  pushq %rbp\n"                                                                               \
    "  movq %rsp, %rbp\n"                                                                          \
    "  pushq %rdi\n  pushq %rsi\n  pushq %rdx\n  pushq %rcx\n"                                     \
    "  pushq %r8\n  pushq %r9\n  pushq %rax\n  pushq %r10\n"                                       \
    "  subq $128, %rsp\n"                                                                          \
    "  andq $-16, %rsp\n"                                                                          \
    "  movdqa %xmm0, 0(%rsp)\n  movdqa %xmm1, 16(%rsp)\n  movdqa %xmm2, 32(%rsp)\n"                 \
    "  movdqa %xmm3, 48(%rsp)\n  movdqa %xmm4, 64(%rsp)\n  movdqa %xmm5, 80(%rsp)\n"               \
    "  movdqa %xmm6, 96(%rsp)\n  movdqa %xmm7, 112(%rsp)\n"                                        \
    "  movq 8(%rbp), %rdi\n"                                                                       \
    "  call " resolve "\n"                                                                         \
    "  movq %rax, %r11\n"                                                                          \
    "  movdqa 0(%rsp), %xmm0\n  movdqa 16(%rsp), %xmm1\n  movdqa 32(%rsp), %xmm2\n"                 \
    "  movdqa 48(%rsp), %xmm3\n  movdqa 64(%rsp), %xmm4\n  movdqa 80(%rsp), %xmm5\n"               \
    "  movdqa 96(%rsp), %xmm6\n  movdqa 112(%rsp), %xmm7\n"                                        \
    "  leaq -64(%rbp), %rsp\n"                                                                     \
    "  popq %r10\n  popq %rax\n  popq %r9\n  popq %r8\n"                                           \
    "  popq %rcx\n  popq %rdx\n  popq %rsi\n  popq %rdi\n"                                         \
    "  popq %rbp\n"                                                                                \
    "  addq $8, %rsp\n"                                                                            \
    "  jmp *%r11\n"

#endif

// Linked into every test program: with KOVRA_TEST_WITHOUT_MEMBARRIER=1 in its
// environment, the program runs as on a kernel without membarrier (older kernels,
// some sandboxes). Before anything else runs, a seccomp filter on every thread of
// the process makes that system call fail with ENOSYS, so the library finds no
// process barrier the way it does on such a kernel, and nothing in it is told.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The system call numbers below are those of this program's own calling convention;
// a call made by another one (an x86-64 program may make i386 calls) passes.
#if defined(__x86_64__)
constexpr unsigned int kOwnAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned int kOwnAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned int kOwnAuditArch = 0;  // none known: asking for the filter fails
#endif

bool IsAskedToTakeMembarrierAway()
{
    const char* pszAsked = std::getenv("KOVRA_TEST_WITHOUT_MEMBARRIER");
    return pszAsked && std::strcmp(pszAsked, "1") == 0;
}

// Installs the filter on every thread the process has (the sanitizers' own among
// them) and on each it makes later; false, with errno, when it cannot.
bool InstallMembarrierFilter()
{
    if (kOwnAuditArch == 0) {
        errno = ENOTSUP;
        return false;
    }
    sock_filter aProgram[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kOwnAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_membarrier, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog tProgram{static_cast<unsigned short>(sizeof aProgram / sizeof aProgram[0]), aProgram};
    // Without privileges a process may filter its own calls only once it has given
    // up gaining any (by a set-user-ID program it runs).
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &tProgram) == 0;
}

// Priority 101 runs before the program's ordinary static initialisers, the
// library's included. A run that asked for no membarrier and still has it would
// test the other way under the name of this one, so it stops at once.
__attribute__((constructor(101))) void TakeMembarrierAwayWhenAsked()
{
    if (!IsAskedToTakeMembarrierAway())
        return;
    if (!InstallMembarrierFilter()) {
        std::fprintf(stderr, "KOVRA_TEST_WITHOUT_MEMBARRIER: no seccomp filter: %s\n", std::strerror(errno));
        std::abort();
    }
}

}  // namespace

// A pseudo-terminal for tests of what a program does on a terminal: the master side
// is the test's keyboard and screen, the slave side the terminal the program reads.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class CPseudoTerminal {
public:
    CPseudoTerminal()
    {
        m_nMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_nMaster < 0 || grantpt(m_nMaster) != 0 || unlockpt(m_nMaster) != 0)
            return;
        if (const char* pszSlave = ptsname(m_nMaster))
            m_strSlavePath = pszSlave;
        m_nSlave = open(m_strSlavePath.c_str(), O_RDWR | O_NOCTTY);
    }
    ~CPseudoTerminal()
    {
        CloseSlave();
        CloseMaster();
    }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool IsOpen() const { return m_nMaster >= 0 && m_nSlave >= 0; }
    int Master() const { return m_nMaster; }
    int Slave() const { return m_nSlave; }
    const std::string& SlavePath() const { return m_strSlavePath; }

    // Types 'strKeys' on the terminal's keyboard.
    bool Type(const std::string& strKeys) const
    {
        return write(m_nMaster, strKeys.data(), strKeys.size()) == static_cast<ssize_t>(strKeys.size());
    }

    // Reads what the terminal shows until 'strWanted' has appeared in all that was
    // read, the screen closes, or 'nLimitMilliseconds' pass without output; returns
    // everything read.
    std::string ReadUntil(const std::string& strWanted, int nLimitMilliseconds = 60000)
    {
        while (m_strScreen.find(strWanted, m_nSeen) == std::string::npos) {
            pollfd screen{m_nMaster, POLLIN, 0};
            if (poll(&screen, 1, nLimitMilliseconds) <= 0)
                break;
            char aChunk[4096];
            const ssize_t nRead = read(m_nMaster, aChunk, sizeof aChunk);
            if (nRead <= 0)
                break;
            m_strScreen.append(aChunk, static_cast<std::size_t>(nRead));
        }
        const std::size_t nFound = m_strScreen.find(strWanted, m_nSeen);
        m_nSeen = nFound == std::string::npos ? m_strScreen.size() : nFound + strWanted.size();
        return m_strScreen;
    }

    void CloseSlave()
    {
        if (m_nSlave >= 0)
            close(m_nSlave);
        m_nSlave = -1;
    }
    void CloseMaster()
    {
        if (m_nMaster >= 0)
            close(m_nMaster);
        m_nMaster = -1;
    }

private:
    int m_nMaster = -1;
    int m_nSlave = -1;
    std::string m_strSlavePath;
    std::string m_strScreen;  // everything the terminal showed
    std::size_t m_nSeen = 0;  // where the next ReadUntil starts looking
};

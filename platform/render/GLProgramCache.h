#pragma once

#include <string>
#include <unordered_map>

namespace engine
{

class GLProgram;

// Programs by name, retained by the cache. The built-in programs are added when the renderer is made (a GL
// context exists); in the null-GL mode the cache is empty. Main thread only.
class GLProgramCache
{
public:
    static GLProgramCache* getInstance();

    // Borrowed; null when absent.
    GLProgram* getGLProgram(const std::string& name) const;
    // Retains the program; replaces (and releases) an entry of the same name. Null is ignored.
    void addGLProgram(GLProgram* program, const std::string& name);
    // Compiles the built-in programs (GLProgram's names). False and a log line when one fails.
    bool loadDefaultGLPrograms();
    // Releases every program (the context is going away).
    void removeAll();

private:
    GLProgramCache() = default;
    std::unordered_map<std::string, GLProgram*> m_programs;
};

} // namespace engine

#pragma once
// Runs the reference tools (Info-ZIP unzip, 7-Zip, Python's zipfile) on archives the engine
// wrote. Native builds only.
#include <cstdio>
#include <sys/wait.h>
#include <string>

namespace bv::zip::test {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

inline ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Python's view of the archive: one line per entry "<name>\t<method>\t<size>", then
// "comment\t<comment>", "testzip\t<None or first bad name>".
inline ToolRun PythonListing(const std::string& archive) {
    const char* script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for i in z.infolist():\n"
        "    sys.stdout.buffer.write(('%s\\t%d\\t%d\\n' % (i.filename, i.compress_type, i.file_size)).encode('utf-8'))\n"
        "sys.stdout.buffer.write(b'comment\\t' + z.comment + b'\\n')\n"
        "print('testzip\\t%s' % z.testzip())\n";
    return RunTool("python3 -c \"" + std::string(script) + "\" " + Quoted(archive));
}

}  // namespace bv::zip::test

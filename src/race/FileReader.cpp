// FileReader: one entry per line, stored as read.
#include "race/FileReader.h"

#include <filesystem>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"

// ReadFile turns fileName into a path, has ReadTextFile append that file's lines to myList, then
// logs the list.
void FileReader::Visit(engine::FieldVisitor& v) { v("myList", myList)("fileName", fileName); }

std::string FileReader::PathFor() const {
    // Scene data names a file, not a path: nothing outside the resources folder is read.
    if (fileName.empty() || fileName.find_first_of("/\\") != std::string::npos || fileName == "." || fileName == "..")
        return {};
    // The default "Names" becomes resources/Names.txt under the assets folder.
    return engine::Application::AssetsDir() + "/resources/" + fileName + ".txt";
}

void FileReader::ReadFile() {
    const std::string path = PathFor();
    if (path.empty()) {
        engine::Log::Error("race", "FileReader: fileName must be a plain file name, got \"" + fileName + "\"");
        return;
    }
    ReadTextFile(path);
    // Covers the whole list, including entries it held before this read.
    for (const std::string& entry : myList)
        engine::Log::Info("race", entry);
}

bool FileReader::ReadTextFile(const std::string& path) {
    std::string text;
    if (!std::filesystem::is_regular_file(path) || !engine::ReadFileText(path, text)) {
        engine::Log::Error("race", "File not found at path: " + path);
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    // A blank line in the middle becomes an empty entry, but a final newline adds none.
    while (std::getline(lines, line)) {
        // The empty test must come first, because back() on an empty string is undefined.
        if (!line.empty() && line.back() == '\r') line.pop_back(); // files saved with CRLF
        myList.push_back(line);
    }
    return true;
}

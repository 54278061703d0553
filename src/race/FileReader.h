// FileReader: a list of text lines (the riders' first names) read when a level is authored.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"

class FileReader : public engine::Behaviour {
    SPOKES_COMPONENT(FileReader)
public:
    std::vector<std::string> myList;
    std::string fileName = "Names"; // a plain name under assets/resources, ".txt" added

    void Visit(engine::FieldVisitor& v) override;

    // Reads the named file into myList and logs every entry.
    void ReadFile();
    // Appends every line of the file; a missing file logs "File not found at path: ..." and changes nothing.
    bool ReadTextFile(const std::string& path);
    // Where ReadFile looks; empty when fileName is not a plain name.
    std::string PathFor() const;
};

#pragma once
// The folders a save goes into, made with the missing ones above them.
#include <string>

// Makes folder and every missing folder above it; true when it is a folder
// afterwards. False with "cannot make <folder>: <reason>" in error (a file
// in its place or above it, no permission, a full disk).
bool make_folder(const std::string& folder, std::string& error);

// The same for the folder file_path is in (nothing to do without one).
bool make_folder_for(const std::string& file_path, std::string& error);

// make_folder_for before a save of file_path, a failure logged as the save's:
// "couldn't save <file_path>: cannot make <folder>: <reason>".
bool make_folder_for_save(const std::string& file_path);

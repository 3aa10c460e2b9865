#pragma once

#include <juce_core/juce_core.h>

/** The folders the program reads and writes.

    Factory material ("DefaultSounds", "Synthesis", "Languages", "CompiledPlugins",
    "Documentation") lies in the install folder, the folder of the running executable. Tests and
    tools point it elsewhere with the environment variable SCRIBTONE_INSTALL_DIR.

    The user's material lies in the documents folder "ScribtoneDocuments" inside the user's
    documents folder (the home folder when there is none; never the file-system root).
*/
juce::File getInstallFolder();
juce::File getDefaultSoundsFolder();
juce::File getSynthesisFolder();
juce::File getLanguagesFolder();
juce::File getDocumentationFolder();
juce::File getCompiledPluginsFolder();

juce::File getDocumentsFolder();
juce::File getProjectFilesFolder();
juce::File getUserSoundsFolder();
juce::File getRecordedSoundsFolder();
juce::File getCustomEquationsFolder();

/** Where the program's settings files lie: "Scribtone3" in the user's application-data folder. */
juce::File getSettingsFolder();

/** This instance's temporary folder: a folder of its own inside a folder named for the product
    and the user in the system's temporary folder, so that several instances (and several users)
    never share or delete each other's files.
*/
juce::File getAppTempFolder();

/** Creates, when missing, "ProjectFiles", "UserRecordedSounds", the temporary folder,
    "UserSounds" and "CustomEquations". Returns false when one of them could not be made (the
    program carries on without it).
*/
bool createUserFolders();

/** Deletes what this instance made in the temporary folder: its own folder, and the product's
    folder around it when no other instance's folder is left in it.
*/
void deleteTemporaryFolder();

/** True for an existing regular file: folders, pipes and devices are never taken for sounds
    (opening a pipe would block the program).
*/
bool isRegularFile (const juce::File& file);

/** The XML document in a regular file, read by XmlReader::readFile; null for anything that is not
    a regular file (a folder, pipe or device is never opened) or not well-formed XML.
*/
std::unique_ptr<juce::XmlElement> parseXmlFromRegularFile (const juce::File& file);

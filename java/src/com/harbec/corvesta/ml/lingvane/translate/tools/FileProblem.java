package com.harbec.corvesta.ml.lingvane.translate.tools;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;

/**
 * Why a path cannot be read as a whole regular file, as the library reads its dictionary, cache
 * and rule files (it refuses directories, named pipes, devices, sockets and files over 2 GiB),
 * or null when it can. The reason completes a sentence naming the file: "... is a named pipe, not a regular
 * file".
 */
final class FileProblem {
  private FileProblem() {}

  /** The largest file the library reads whole (its sizes are 32-bit signed numbers). */
  static final long MAX_READABLE_SIZE = Integer.MAX_VALUE;

  static String of(Path path) {
    if (!Files.exists(path)) {
      return Files.isSymbolicLink(path)
          ? "is a symbolic link to a missing file or a loop of links"
          : "does not exist";
    }
    if (Files.isDirectory(path)) return "is a directory, not a file";
    if (!Files.isRegularFile(path)) return kindOfOther(path) + ", not a regular file";
    if (!Files.isReadable(path)) return "is not readable by this user";
    try {
      long size = Files.size(path);
      if (size > MAX_READABLE_SIZE) {
        return "is " + size + " bytes: the library reads no file over 2 GiB (" + MAX_READABLE_SIZE
            + " bytes)";
      }
    } catch (IOException | SecurityException e) {
      // Its size is not known here; the library may still read it.
    }
    return null;
  }

  /** "is a named pipe", "is a socket", "is a device", from the Unix file type. */
  private static String kindOfOther(Path path) {
    try {
      int type = (Integer) Files.getAttribute(path, "unix:mode") & 0170000;
      if (type == 0010000) return "is a named pipe";
      if (type == 0140000) return "is a socket";
      if (type == 0020000 || type == 0060000) return "is a device";
    } catch (IOException | UnsupportedOperationException | IllegalArgumentException
        | SecurityException e) {
      // The generic answer below.
    }
    return "is a special file";
  }

  /** Whether a symbolic link or other entry of that name exists at all. */
  static boolean entryExists(Path path) {
    return Files.exists(path, LinkOption.NOFOLLOW_LINKS);
  }
}

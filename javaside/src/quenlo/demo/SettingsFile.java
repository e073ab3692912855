package quenlo.demo;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFileAttributes;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.concurrent.ThreadLocalRandom;

/**
 * Palvero.ini as the Java side reads and writes it: one key at a time, section and key names
 * matched regardless of case, every other line kept, a UTF-8 byte-order mark skipped on reading
 * and kept on writing.
 *
 * <p>The launcher and this side take the same whole-file lock ({@link FileChannel#lock}): a
 * reader the shared one, a writer the exclusive one for its whole read, change and replace, so
 * that neither loses the other's update. A write goes to "Palvero.ini.&lt;hex&gt;.tmp" in the same
 * folder, which then replaces the file (so the launcher never reads half of it) and takes its
 * owner, group and permissions; where that is not possible the file is written in place.
 */
public final class SettingsFile {
  private static final char BOM = '\uFEFF';
  private final Path file;

  public SettingsFile(Path file) {
    this.file = file;
  }

  public String read(String section, String key) throws IOException {
    if (!Files.exists(file)) return null;
    try (FileChannel channel = FileChannel.open(file, StandardOpenOption.READ)) {
      FileLock lock = channel.lock(0, Long.MAX_VALUE, true);
      try {
        return find(lines(readAll(channel)), section, key);
      } finally {
        lock.release();
      }
    }
  }

  public void write(String section, String key, String value) throws IOException {
    for (int attempt = 0; attempt < 1000; attempt++) {
      Object before = Files.exists(file) ? fileKey() : null;
      try (FileChannel channel =
              FileChannel.open(
                  file, StandardOpenOption.READ, StandardOpenOption.WRITE, StandardOpenOption.CREATE)) {
        // Released when the channel closes.
        channel.lock();
        // A writer that replaced the file while this one waited for the lock: the lock is then
        // on a file that is no longer there; take the current one.
        if (before != null && !Objects.equals(before, fileKey())) continue;
        String text = readAll(channel);
        byte[] bytes = change(text, section, key, value).getBytes(StandardCharsets.UTF_8);
        if (!replace(bytes)) {
          channel.truncate(0);
          channel.write(ByteBuffer.wrap(bytes), 0);
          channel.force(true);
        }
        return;
      }
    }
    throw new IOException("the settings file kept changing while waiting for its lock");
  }

  private Object fileKey() throws IOException {
    return Files.readAttributes(file, PosixFileAttributes.class).fileKey();
  }

  private static String readAll(FileChannel channel) throws IOException {
    ByteBuffer buffer = ByteBuffer.allocate((int) channel.size());
    while (buffer.hasRemaining() && channel.read(buffer, buffer.position()) > 0) {}
    return new String(buffer.array(), 0, buffer.position(), StandardCharsets.UTF_8);
  }

  private static List<String> lines(String text) {
    if (!text.isEmpty() && text.charAt(0) == BOM) text = text.substring(1);
    List<String> lines = new ArrayList<>(text.isEmpty() ? List.of() : List.of(text.split("\r\n|\n|\r", -1)));
    if (!lines.isEmpty() && lines.get(lines.size() - 1).isEmpty()) lines.remove(lines.size() - 1);
    return lines;
  }

  private static String sectionName(String trimmed) {
    int close = trimmed.indexOf(']');
    return trimmed.startsWith("[") && close > 0 ? trimmed.substring(1, close).strip() : null;
  }

  private static String find(List<String> lines, String section, String key) {
    String current = null;
    for (String line : lines) {
      String t = line.strip();
      String name = sectionName(t);
      if (name != null) {
        if (current != null && current.equalsIgnoreCase(section)) break;
        current = name;
      } else if (current != null && current.equalsIgnoreCase(section)) {
        int eq = t.indexOf('=');
        if (eq > 0 && !t.startsWith(";") && t.substring(0, eq).strip().equalsIgnoreCase(key)) {
          return t.substring(eq + 1).strip();
        }
      }
    }
    return null;
  }

  private static String change(String text, String section, String key, String value) {
    boolean bom = !text.isEmpty() && text.charAt(0) == BOM;
    String eol = text.contains("\r\n") || text.isEmpty() ? "\r\n" : "\n";
    List<String> lines = lines(text);
    String entry = key + "=" + value;
    int sectionAt = -1;
    int insertAt = -1;
    boolean done = false;
    for (int i = 0; i < lines.size() && !done; i++) {
      String t = lines.get(i).strip();
      String name = sectionName(t);
      if (name != null) {
        if (sectionAt >= 0) break;
        if (name.equalsIgnoreCase(section)) {
          sectionAt = i;
          insertAt = i + 1;
        }
      } else if (sectionAt >= 0) {
        int eq = t.indexOf('=');
        if (eq > 0 && !t.startsWith(";") && t.substring(0, eq).strip().equalsIgnoreCase(key)) {
          lines.set(i, entry);
          done = true;
        } else if (!t.isEmpty()) {
          insertAt = i + 1;
        }
      }
    }
    if (!done) {
      if (sectionAt < 0) {
        lines.add("[" + section + "]");
        lines.add(entry);
      } else {
        lines.add(insertAt, entry);
      }
    }
    return (bom ? String.valueOf(BOM) : "") + String.join(eol, lines) + eol;
  }

  // False when the folder, or the file's owner, group or permissions, do not allow a
  // replacement; the caller then writes in place.
  private boolean replace(byte[] bytes) throws IOException {
    Path folder = file.toAbsolutePath().getParent();
    String name = file.getFileName() + "." + Long.toHexString(ThreadLocalRandom.current().nextLong()) + ".tmp";
    Path partial = folder.resolve(name);
    PosixFileAttributes original = Files.readAttributes(file, PosixFileAttributes.class);
    try {
      Files.write(partial, bytes, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE);
    } catch (IOException e) {
      return false;
    }
    try {
      PosixFileAttributeView view = Files.getFileAttributeView(partial, PosixFileAttributeView.class);
      view.setOwner(original.owner());
      view.setGroup(original.group());
      view.setPermissions(original.permissions());
      try (FileChannel channel = FileChannel.open(partial, StandardOpenOption.WRITE)) {
        channel.force(true);
      }
      Files.move(partial, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
      return true;
    } catch (IOException | SecurityException e) {
      // Not allowed to give the owner or group away, or to replace in this folder.
      return false;
    } finally {
      Files.deleteIfExists(partial);
    }
  }
}

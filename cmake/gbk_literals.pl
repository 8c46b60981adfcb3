#!/usr/bin/perl
# gbk_literals.pl SOURCE COPY: writes COPY as SOURCE (UTF-8) with every character outside ASCII
# replaced by its GBK bytes as octal escapes, so that a string literal holds GBK whatever the
# compiler's own character sets (an escape is never a second byte that reads as a backslash or a
# quote). A character GBK lacks is an error, not a question mark in a message.
use strict;
use warnings;
use Encode qw(decode encode);

my ($source, $copy) = @ARGV;
open(my $in, '<:raw', $source) or die "$source: $!\n";
my $text = decode('UTF-8', do { local $/; <$in> }, Encode::FB_CROAK);
close($in);
$text =~ s{([^\x00-\x7f])}{
    join('', map { sprintf('\\%03o', ord) } split(//, encode('GBK', $1, Encode::FB_CROAK | Encode::LEAVE_SRC)))
}ge;
# An unchanged copy keeps its time stamp: every configure runs this, and a rewrite would make the
# build compile again everything that includes the copy.
if (open(my $old, '<:raw', $copy)) {
    my $same = do { local $/; <$old> } eq $text;
    close($old);
    exit 0 if $same;
}
open(my $out, '>:raw', "$copy.new") or die "$copy.new: $!\n";
print $out $text;
close($out) or die "$copy.new: $!\n";
rename("$copy.new", $copy) or die "$copy: $!\n";
